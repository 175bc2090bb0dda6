#pragma once

// The rows of a query plan as the SQL editor shows them (the visible
// columns, in their order), written as aligned text, CSV or XML.

#include <QString>

#include <functional>

class QTreeWidget;
class QWidget;

enum class TPlanExportFormat { Text, Csv, Xml };

// The format a file name asks for by its extension (text for any other).
TPlanExportFormat PlanExportFormatOf(const QString &fileName);
QString PlanExportFilters();

QString PlanExportText(const QTreeWidget *plan, TPlanExportFormat format);
// Writes the plan to the file; an existing file stays as it was when the
// write fails (raises Exception with the reason).
void ExportPlanToFile(const QTreeWidget *plan, const QString &fileName, TPlanExportFormat format);

// Asks for the file to write (empty when cancelled): a save dialog whose
// chosen filter gives a name without an extension its own. Tests answer it.
std::function<QString(QWidget *owner)> &PlanExportFileHook();
