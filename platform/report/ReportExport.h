#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TReport;

// The formats a report viewer writes prepared pages to.
enum TReportExportKind { rePdf, reHtml, reCsv, reText, rePng, reJpeg, reBmp, reTiff, reOdt };

struct TReportExportFilter {
  TReportExportKind Kind;
  QString Caption;   // "PDF file"
  QString Extension; // "pdf"
};
const QList<TReportExportFilter> &ReportExportFilters();

// Writes the prepared pages; raises EReportError when a file cannot be
// written. Images give one file per page ("name.png", then "name_2.png"
// and so on) and answer every file written. The HTML page is titled Title,
// else the report's name.
QStringList ExportReport(const TReport &Report, TReportExportKind Kind, const QString &FileName,
                         const QString &Title = QString());

// The prepared pages as rows of cells, top to bottom and left to right
// (what the CSV, text and ODT exports write).
QList<QList<QStringList>> PreparedPageRows(const TReport &Report);
