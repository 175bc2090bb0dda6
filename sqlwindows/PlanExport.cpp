/*
 * Turns the top-level rows of a tree widget into aligned text, CSV or XML and writes the result to
 * a file as UTF-8. All three formats take their columns from one list of the visible ones in
 * screen order, so they agree on content. The file name hook supplies a name, the name's extension
 * can be mapped to a format, and the export function then takes both as separate arguments.
 */
#include "sqlwindows/PlanExport.h"

#include "platform/rtl/SaveFiles.h"
#include "platform/rtl/SysUtils.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QSaveFile>
#include <QTreeWidget>
#include <QXmlStreamWriter>

#include <functional>

namespace {

QList<int> VisibleColumns(const QTreeWidget *plan) {
  QList<int> columns;
  const QHeaderView *header = plan->header();
  // Walks the screen positions and maps each to its logical column, since item texts are addressed
  // by logical index. If the user dragged column 2 to the front of three, the result is 2, 0, 1.
  for (int visual = 0; visual < plan->columnCount(); ++visual) {
    const int logical = header->logicalIndex(visual);
    if (logical >= 0 && !plan->isColumnHidden(logical))
      columns << logical;
  }
  return columns;
}

// Quotes a field that holds a comma, a quote or a line break, or that has blanks at either end.
// Inner quotes are doubled: 5" pipe becomes "5"" pipe".
QString CsvField(const QString &value) {
  const bool quote = value.contains(u',') || value.contains(u'"') || value.contains(u'\n') ||
                     value.contains(u'\r') || value != value.trimmed();
  if (!quote)
    return value;
  return u'"' + QString(value).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

} // namespace

TPlanExportFormat PlanExportFormatOf(const QString &fileName) {
  // Only the last extension counts and case does not: "a.CSV" is CSV, "a.csv.txt" is text.
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  if (suffix == u"csv")
    return TPlanExportFormat::Csv;
  if (suffix == u"xml")
    return TPlanExportFormat::Xml;
  return TPlanExportFormat::Text;
}

QString PlanExportFilters() {
  // The file hook recognises the chosen filter by its leading "CSV" or "XML", so these texts and
  // that test must change together.
  return QStringLiteral("Text files (*.txt);;CSV files (*.csv);;XML files (*.xml)");
}

QString PlanExportText(const QTreeWidget *plan, TPlanExportFormat format) {
  const QList<int> columns = VisibleColumns(plan);
  const QTreeWidgetItem *header = plan->headerItem();
  QString out;
  switch (format) {
  case TPlanExportFormat::Text: {
    // each column as wide as its widest text, two blanks apart
    QList<int> widths;
    for (int c : columns) {
      // Widths count characters, so the columns line up only in a fixed-width font. The list runs
      // parallel to columns: widths[i] belongs to columns[i].
      int w = header->text(c).size();
      for (int r = 0; r < plan->topLevelItemCount(); ++r)
        w = std::max(w, int(plan->topLevelItem(r)->text(c).size()));
      widths << w;
    }
    // Builds one output line from a function that gives the text for a logical column; the header,
    // the rule and the rows all go through it.
    auto line = [&](const std::function<QString(int)> &text) {
      QString l;
      for (int i = 0; i < columns.size(); ++i) {
        if (i > 0)
          l += QStringLiteral("  ");
        l += text(columns[i]).leftJustified(widths[i]);
      }
      // no blanks at the line's end
      qsizetype end = l.size();
      while (end > 0 && l[end - 1] == u' ')
        --end;
      out += l.left(end) + u'\n';
    };
    line([&](int c) { return header->text(c); });
    // The rule needs the width by position, while the function receives a logical column, hence
    // the lookup.
    line([&](int c) { return QString(widths[columns.indexOf(c)], u'-'); });
    for (int r = 0; r < plan->topLevelItemCount(); ++r)
      line([&](int c) { return plan->topLevelItem(r)->text(c); });
    break;
  }
  case TPlanExportFormat::Csv: {
    QStringList fields;
    for (int c : columns)
      fields << CsvField(header->text(c));
    out += fields.join(u',') + QStringLiteral("\r\n");
    for (int r = 0; r < plan->topLevelItemCount(); ++r) {
      fields.clear();
      for (int c : columns)
        fields << CsvField(plan->topLevelItem(r)->text(c));
      out += fields.join(u',') + QStringLiteral("\r\n");
    }
    break;
  }
  case TPlanExportFormat::Xml: {
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("plan"));
    for (int r = 0; r < plan->topLevelItemCount(); ++r) {
      w.writeStartElement(QStringLiteral("row"));
      for (int c : columns) {
        w.writeStartElement(QStringLiteral("column"));
        // The header text goes into an attribute because it may hold blanks or signs that an
        // element name cannot have.
        w.writeAttribute(QStringLiteral("name"), header->text(c));
        w.writeCharacters(plan->topLevelItem(r)->text(c));
        w.writeEndElement();
      }
      w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    break;
  }
  }
  return out;
}

void ExportPlanToFile(const QTreeWidget *plan, const QString &fileName, TPlanExportFormat format) {
  // QSaveFile writes to a temporary file and replaces the target only on commit, so an exception
  // before that leaves an existing file untouched.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    throw Exception(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString()));
  const QByteArray bytes = PlanExportText(plan, format).toUtf8();
  // A short write counts as a failure and skips the commit.
  if (file.write(bytes) != bytes.size() || !CommitSaveFile(file))
    throw Exception(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString()));
}

// Returns a reference to the stored function, so assigning to it replaces the dialog for later
// calls.
std::function<QString(QWidget *owner)> &PlanExportFileHook() {
  static std::function<QString(QWidget *)> hook = [](QWidget *owner) {
    QString filter;
    QString name = QFileDialog::getSaveFileName(owner, QStringLiteral("Export Plan"), QString(),
                                                PlanExportFilters(), &filter);
    // Only a name with no extension gets one. "plan" with the CSV filter becomes "plan.csv", but
    // "plan.v2" already has a suffix and stays.
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
      name += filter.startsWith(QLatin1String("CSV"))   ? QStringLiteral(".csv")
              : filter.startsWith(QLatin1String("XML")) ? QStringLiteral(".xml")
                                                        : QStringLiteral(".txt");
    return name;
  };
  return hook;
}
