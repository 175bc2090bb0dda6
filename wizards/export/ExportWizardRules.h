#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// What the export wizard shows for an export type and how it names files:
// the decisions of its pages that need no widget.
struct TExportPagesState {
  bool FormatsPage = false;
  bool HeaderFooterPage = false;
  bool OptionsPage = false;
  // The options sub-page ("tsASCII", "tsXLS" ...); empty: the previous stays.
  QString SubPage;
  // The name the options page's comment gives the type.
  QString DisplayName;
  // The text options show the CSV group (else the TXT group).
  bool CsvGroup = false;
  bool BooleanFormats = true;
  bool AllowCaptions = true;
};
TExportPagesState ExportPagesFor(int exportType);

// The character a separator field stands for: 0 for an empty text (the
// locale's separator), the character of a one-character text, the code
// after "#", else 0.
QChar SeparatorFromText(const QString &text);

// The base of a default file name: the name without double quotes and
// brackets, every "." as "_"; the MySQL form also drops backquotes.
QString TableNameToFileName(const QString &name, bool dropBackquotes);

// The default target: the folder joined with the base name's file part,
// the type's extension, characters no file name may hold replaced; the
// next numbered name when that file exists.
QString DefaultExportFileName(const QString &folder, const QString &baseName,
                              const QString &extension);
// The name with the type's extension; the next numbered name when taken.
QString ApplyFileExtension(const QString &fileName, const QString &extension);

// The SELECT a MySQL export reads: the table's or the given text; the
// structure-only form ends in " LIMIT 0". A table's invisible columns
// (quoted) are read after the others.
QString MyExportSourceSQL(const QString &sql, const QString &quotedTable, bool structureOnly,
                          const QStringList &invisibleColumns = {});
