/*
 * Decides which pages and options the export wizard shows for an export type, and makes the target
 * file names and the SELECT text an export reads. The functions share no state and do not call one
 * another; a caller picks the one it needs. Only the two that finish a file name look at the disk,
 * because they step aside for an existing file. The SQL builder works on text alone and hands back
 * the given statement when it cannot find its way in it.
 */
#include "wizards/export/ExportWizardRules.h"

#include "exportlib/core/Outfeed4Common.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "frames/CommonFunx.h"
#include "wizards/export/ExportEngine.h"

#include <QDir>
#include <QFileInfo>

// A type that the table below does not list keeps an empty SubPage and DisplayName; the flags are
// still set for it.
TExportPagesState ExportPagesFor(int t) {
  TExportPagesState s;
  const TExportTypeInfo &info = ExportTypeInfo(t);
  s.OptionsPage = info.Optioned;
  s.FormatsPage = info.FormatsSupported;
  s.HeaderFooterPage =
      !(t == aeACCDB || t == aeDBF || t == aeXML || t == aeMDB || t == aeDIF || t == aeSYLK);
  s.BooleanFormats = t != aeXLS;
  s.AllowCaptions = !(t == aeACCDB || t == aeDBF || t == aeXML || t == aeMDB || t == aeSQL);
  struct Sub {
    int Type;
    const char *Page;
    const char *Name;
  };
  // Several types may share one sub-page: TXT and CSV both open "tsASCII", where CsvGroup then
  // tells them apart, and RTF and DOC both open "tsRTF". A new type needs a row here to get a page
  // and a name.
  static const Sub subs[] = {{aeXlsx, "tsXlsx", "MS Excel"},
                             {aeDocx, "tsDocx", "MS Word"},
                             {aeACCDB, "tsMDB", "MS Access"},
                             {aeODS, "tsODS", "OpenDocument Spreadsheet"},
                             {aeODT, "tsODT", "OpenDocument Format text"},
                             {aeDBF, "tsDBF", "DBF"},
                             {aeTXT, "tsASCII", "TXT"},
                             {aeCSV, "tsASCII", "CSV"},
                             {aeRTF, "tsRTF", "MS Word 97-2003 (RTF)"},
                             {aeDOC, "tsRTF", "MS Word 97-2003 (RTF)"},
                             {aeHTML, "tsHTML", "HTML"},
                             {aePDF, "tsPDF", "PDF"},
                             {aeXML, "tsXML", "XML"},
                             {aeXLS, "tsXLS", "MS Excel 97-2003"},
                             {aeMDB, "tsMDB", "MS Access 97-2003"},
                             {aeSQL, "tsSQL", "SQL"}};
  for (const Sub &sub : subs)
    if (sub.Type == t) {
      s.SubPage = QLatin1String(sub.Page);
      s.DisplayName = QLatin1String(sub.Name);
    }
  s.CsvGroup = t == aeCSV;
  return s;
}

QChar SeparatorFromText(const QString &text) {
  // The code ends up in a single UTF-16 unit.
  return QChar(char16_t(Outfeed4Common::TextToCharCode(text)));
}

QString TableNameToFileName(const QString &name, bool dropBackquotes) {
  QString s = name;
  // For example "[dbo].[Orders]" becomes "dbo_Orders": the brackets go first, then the dot turns
  // into an underscore, so it cannot be taken for the start of an extension.
  s.remove(QLatin1Char('"')).remove(QLatin1Char('[')).remove(QLatin1Char(']'));
  s.replace(QLatin1Char('.'), QLatin1Char('_'));
  if (dropBackquotes)
    s.remove(QLatin1Char('`'));
  return s;
}

QString DefaultExportFileName(const QString &folder, const QString &baseName,
                              const QString &extension) {
  // Only the part after the last slash is used, so a folder inside the base name never competes
  // with the folder argument.
  const QString base = StripInvalidFileNameChars(QFileInfo(baseName).fileName()).trimmed();
  QString name = base + QLatin1Char('.') + extension;
  if (!folder.isEmpty())
    name = QDir(folder).filePath(name);
  return QFileInfo::exists(name) ? NextNumberedFileName(name) : name;
}

QString ApplyFileExtension(const QString &fileName, const QString &extension) {
  if (fileName.trimmed().isEmpty())
    return fileName;
  const QFileInfo info(fileName);
  const QString suffix = info.suffix();
  // Only the last suffix is exchanged: "report.old.csv" with "xls" loses the 4 characters ".csv"
  // and becomes "report.old.xls".
  QString name = suffix.isEmpty() ? fileName : fileName.left(fileName.size() - suffix.size() - 1);
  name += QLatin1Char('.') + extension;
  return QFileInfo::exists(name) ? NextNumberedFileName(name) : name;
}

QString MyExportSourceSQL(const QString &sql, const QString &quotedTable, bool structureOnly,
                          const QStringList &invisibleColumns) {
  // Without a text the statement is built from the table: one invisible column `c` of `t`,
  // structure only, gives "SELECT *, `c` FROM `t` LIMIT 0;". The extra columns are named because
  // the star does not bring them.
  if (sql.trimmed().isEmpty()) {
    QString columns = QStringLiteral("*");
    for (const QString &column : invisibleColumns)
      columns += QStringLiteral(", ") + column;
    return QStringLiteral("SELECT %1 FROM %2 %3;")
        .arg(columns, quotedTable, structureOnly ? QStringLiteral("LIMIT 0") : QString());
  }
  if (!structureOnly)
    return sql;
  QString upper = sql.toUpper();
  // Each line break becomes one space, so a keyword at the start or end of a line still matches
  // the searches below, which expect spaces around it.
  upper.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  const int select = upper.indexOf(QLatin1String("SELECT "));
  const int from = select < 0 ? -1 : upper.indexOf(QLatin1String(" FROM "), select);
  if (select < 0 || from < 0)
    return sql;
  QString result = sql;
  // An existing limit is cut off with all that follows it: "select a from t limit 5" ends as
  // "select a from t LIMIT 0".
  const int limit = upper.indexOf(QLatin1String(" LIMIT "), from);
  if (limit >= 0) {
    result.truncate(limit);
  } else {
    // A closing semicolon has to go, or the added clause would stand behind the end of the
    // statement.
    while (!result.isEmpty() && (result.back().isSpace() || result.back() == QLatin1Char(';')))
      result.chop(1);
  }
  return result + QStringLiteral(" LIMIT 0");
}
