#pragma once

#include "wizards/import/ImportEngine.h"

#include <QString>
#include <QStringList>

#include <vector>

// What the mapping page of a source shows: its sheets or tables with a
// bounded number of rows and columns, or the names of its fields. Read
// without widgets, so that it can be read off the GUI thread.
struct TImportPreview {
  struct TSheet {
    QString Name;
    // Rows of cell texts; the CSV and XLSX previews have a heading row 0.
    std::vector<QStringList> Rows;
    int ColumnCount() const;
    // The rows and columns the source holds (the XLS grid shows more).
    int DataRows = 0, DataColumns = 0;
  };
  std::vector<TSheet> Sheets;
  // The source fields of the named-field kinds (DBF, XML data packet).
  QStringList SourceFields;
  // The fixed-width text's first lines.
  QStringList Lines;
  // The tables of an Access database, and the one whose fields are listed
  // (the engine's when the file has it, else the first).
  QStringList Tables;
  QString Table;
  // The Unicode form a CSV or fixed-width text shows by its mark or its
  // zero bytes, which it was read in whatever set was chosen;
  // ctWinDefined when it shows none.
  TZfdCharsetType TextForm = TZfdCharsetType::ctWinDefined;
};

// Reads the engine's file for the preview of its type. Raises "File %s does
// not exist" for a missing file and passes the readers' errors on.
TImportPreview LoadImportPreview(const TImportEngine &Engine);

// The preview limits.
constexpr int CsvPreviewLines = 21;
constexpr int DocumentPreviewRows = 30;
constexpr int OfficePreviewSize = 256;
constexpr int FixedWidthPreviewLines = 100;
// The XLS grid: at least 30 rows and 26 columns, at most the sheet's first
// 25536 rows and 256 columns.
constexpr int XlsPreviewMinRows = 30;
constexpr int XlsPreviewMinColumns = 26;
constexpr int XlsPreviewMaxRows = 25536;
