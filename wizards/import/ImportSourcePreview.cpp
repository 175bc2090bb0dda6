#include "wizards/import/ImportSourcePreview.h"

#include "foundation/localization/MessageStrings.h"
#include "importlib/Infeed3CSVClasses.h"
#include "importlib/files/Infeed3HTML.h"
#include "importlib/files/Infeed3TXTView.h"
#include "importlib/files/Infeed3XMLDoc.h"
#include "importlib/office/Infeed3BaseDocumentFile.h"
#include "importlib/office/Infeed3Docx.h"
#include "importlib/office/Infeed3ODS.h"
#include "importlib/office/Infeed3ODT.h"
#include "importlib/office/Infeed3Xlsx.h"
#include "platform/office/Zip.h"
#include "importlib/xls/Infeed3XLSFile.h"
#include "wizards/import/ImportWizardRules.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

int TImportPreview::TSheet::ColumnCount() const {
  int n = 0;
  for (const QStringList &row : Rows)
    n = std::max(n, int(row.size()));
  return n;
}

namespace {

void LoadCsvIn(const TImportEngine &e, TCharsetType encoding, TImportPreview &p) {
  TCSVFileReader reader(512);
  reader.SetFile(e.FileName());
  reader.SetColumnSeparatorCharCode(quint8(e.Delimiter()));
  reader.SetQuoteCharCode(quint8(e.Quote()));
  reader.SetIgnoreEmptyLines(true);
  reader.SetEncoding(encoding);
  reader.Open();
  TImportPreview::TSheet sheet;
  sheet.Rows.emplace_back();
  while (reader.Active() && !reader.Eof() && int(sheet.Rows.size()) <= CsvPreviewLines) {
    QStringList row;
    for (int i = 0; i < reader.ColumnCount(); ++i)
      row << reader.Columns(i)->Value;
    sheet.Rows.push_back(row);
    reader.Next();
  }
  const int columns = sheet.ColumnCount();
  for (int i = 1; i <= columns; ++i)
    sheet.Rows[0] << GetMessageStringFmt(QStringLiteral("sZfdW_CSV_GridCol"),
                                         QStringLiteral("Column_%d"), {i});
  p.Sheets.push_back(std::move(sheet));
}

// The Unicode form the file's first bytes show (UnicodeFormOfText), and
// its byte order.
TZfdCharsetType TextFormOfFile(const QString &name, bool &bigEndian) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly))
    return TZfdCharsetType::ctWinDefined;
  return UnicodeFormOfText(file.read(4096), &bigEndian);
}

void LoadCsv(const TImportEngine &e, TImportPreview &p) {
  // Zero bytes between the characters are no text of an eight-bit set: a
  // file showing its Unicode form is read in it.
  bool bigEndian = false;
  if (const TZfdCharsetType form = TextFormOfFile(e.FileName(), bigEndian);
      form != TZfdCharsetType::ctWinDefined) {
    LoadCsvIn(e, ZfdCharsetToEncoding(form), p);
    p.TextForm = form;
    return;
  }
  try {
    LoadCsvIn(e, ZfdCharsetToEncoding(e.TextEncoding), p);
  } catch (...) {
    if (e.TextEncoding == TZfdCharsetType::ctWinDefined)
      throw;
    // Bytes that are no text of the chosen set: the preview shows them in
    // the system's set, so that the page opens and the charset box can be
    // changed (the run still reads in the chosen one).
    p = TImportPreview();
    LoadCsvIn(e, ZfdCharsetToEncoding(TZfdCharsetType::ctWinDefined), p);
  }
}

void GridSheet(const QString &name, const TVantixWideStringGrid &cells, int cols, int rows,
               bool letters, TImportPreview &p) {
  TImportPreview::TSheet sheet;
  sheet.Name = name;
  const int c = std::min(cols, OfficePreviewSize);
  const int r = std::min(rows, OfficePreviewSize);
  if (letters) {
    QStringList head;
    for (int i = 1; i <= c; ++i)
      head << ColumnLetters(i);
    sheet.Rows.push_back(head);
  }
  for (int y = 0; y < r; ++y) {
    QStringList row;
    for (int x = 0; x < c; ++x)
      row << cells.Cells(x, y);
    sheet.Rows.push_back(row);
  }
  p.Sheets.push_back(std::move(sheet));
}

// Every sheet of the workbook as its grid: column letters in row 0, sheet
// row r in row r, each cell as the text the run reads from it. The sheets'
// shapes give their sizes; only the rows shown are read, one at a time.
void LoadXls(const TImportEngine &e, TImportPreview &p) {
  Infeed3Xls::TxlsFile file;
  file.FileName = e.FileName();
  file.SetFormatSettings(e.Formats().Settings.PlatformSettings());
  file.LoadShape();
  for (int s = 0; s < file.SheetCount(); ++s) {
    const Infeed3Xls::TxlsWorkSheet &ws = file.Sheet(s);
    TImportPreview::TSheet sheet;
    sheet.Name = ws.Name;
    sheet.DataRows = ws.RowCount();
    sheet.DataColumns = ws.ColCount();
    const int rows = std::max(std::min(ws.RowCount(), XlsPreviewMaxRows), XlsPreviewMinRows);
    const int cols = std::max(std::min(ws.ColCount(), OfficePreviewSize), XlsPreviewMinColumns);
    QStringList head;
    for (int c = 1; c <= cols; ++c)
      head << Infeed3Xls::ColNumberToLetters(c);
    sheet.Rows.push_back(head);
    QStringList blank;
    for (int c = 0; c < cols; ++c)
      blank << QString();
    for (int r = 0; r < rows; ++r)
      sheet.Rows.push_back(blank);
    Infeed3Xls::TxlsRowReader reader(file, s);
    while (reader.Next() && reader.Row() < rows) {
      QStringList &row = sheet.Rows[reader.Row() + 1];
      for (const auto &cell : reader.Cells()) {
        if (!cell || cell->Col() >= cols)
          continue;
        try {
          row[cell->Col()] = cell->AsString();
        } catch (const Exception &) {
          // A cell that cannot be shown stays empty in the preview.
        }
      }
    }
    p.Sheets.push_back(std::move(sheet));
  }
}

} // namespace

TImportPreview LoadImportPreview(const TImportEngine &e) {
  if (!QFileInfo(e.FileName()).isFile())
    throw EInfeedError(GetMessageStringFmt(QStringLiteral("sZfdFileNotExists"),
                                           QStringLiteral("File %s does not exist"),
                                           {e.FileName()}));
  TImportPreview p;
  switch (e.ImportType()) {
  case itCSV:
    LoadCsv(e, p);
    break;
  case itTXT: {
    TInfeed3TXTViewer viewer;
    viewer.SetLineCount(FixedWidthPreviewLines);
    // The charset box's choice; "Windows default" is the system's ANSI page.
    bool bigEndian = false;
    p.TextForm = TextFormOfFile(e.FileName(), bigEndian);
    const int unicodePages[3][2] = {{65001, 65001}, {1200, 1201}, {12000, 12001}};
    switch (p.TextForm) {
    case TZfdCharsetType::ctUtf8:
    case TZfdCharsetType::ctUtf16:
    case TZfdCharsetType::ctUtf32:
      viewer.SetCodePage(unicodePages[int(p.TextForm) - int(TZfdCharsetType::ctUtf8)][bigEndian]);
      break;
    default:
      viewer.SetCodePage(CharsetCodePage(e.TextEncoding));
    }
    viewer.LoadFromFile(e.FileName());
    p.Lines = viewer.Lines();
    break;
  }
  case itXlsx: {
    // Only the rows and columns shown are kept; the sheets' sizes are those
    // of the whole workbook.
    TXlsxFile file;
    file.SetFileName(e.FileName());
    if (const std::unique_ptr<TZipReader> package = file.OpenPackage())
      file.Workbook().LoadHead(*package, OfficePreviewSize, OfficePreviewSize);
    const TXlsxWorkSheetList &sheets = file.Workbook().WorkSheets();
    for (int i = 0; i < sheets.Count(); ++i) {
      const TXlsxWorkSheet *s = sheets.Items(i);
      GridSheet(s->Name(), s->DataCells(), s->ColCount(), s->RowCount(), true, p);
    }
    break;
  }
  case itODS:
  case itODT: {
    std::unique_ptr<TBaseDocumentFile> file;
    TODSWorkbook *book = nullptr;
    if (e.ImportType() == itODS) {
      auto *ods = new TODSFile;
      file.reset(ods);
      book = &ods->Workbook();
    } else {
      auto *odt = new TODTFile;
      file.reset(odt);
      book = &odt->Workbook();
    }
    file->SetFileName(e.FileName());
    if (const std::unique_ptr<TZipReader> package = file->OpenPackage())
      book->LoadHead(*package, OfficePreviewSize, OfficePreviewSize);
    const TODSSpreadSheetList *sheets = &book->SpreadSheets();
    for (int i = 0; i < sheets->Count(); ++i) {
      const TODSSpreadSheet *s = sheets->Items(i);
      GridSheet(s->Name(), s->DataCells(), s->ColCount(), s->RowCount(), true, p);
    }
    break;
  }
  case itDocx: {
    TDocxFile file;
    file.SetFileName(e.FileName());
    file.LoadHead(DocumentPreviewRows);
    int n = 0;
    for (const TDocxTable &t : file.Tables()) {
      TImportPreview::TSheet sheet;
      sheet.Name = QStringLiteral("Table %1").arg(++n);
      for (const TDocxRow &r : t.Rows) {
        if (int(sheet.Rows.size()) >= DocumentPreviewRows)
          break;
        // A cell's paragraphs, which the run joins with a carriage return,
        // stand on their lines as in the other previews.
        QStringList row;
        for (const TDocxCol &c : r.Cols)
          row << QString(c.Text).replace(u'\r', u'\n');
        sheet.Rows.push_back(row);
      }
      p.Sheets.push_back(std::move(sheet));
    }
    break;
  }
  case itHTML: {
    THTMLFile file;
    file.SetFileName(e.FileName());
    file.Load(0, DocumentPreviewRows);
    int n = 0;
    for (const THTMLTable &t : file.TableList()) {
      TImportPreview::TSheet sheet;
      sheet.Name = QString::number(++n);
      for (const THTMLRow &r : t.Rows) {
        if (int(sheet.Rows.size()) >= DocumentPreviewRows)
          break;
        // The cells as the run reads them: the page is decoded in its own
        // set, so a text beginning with the Cyrillic letter Ve is that text.
        QStringList row;
        for (const THTMLCell &c : r.Cells)
          row << c.Text;
        sheet.Rows.push_back(row);
      }
      p.Sheets.push_back(std::move(sheet));
    }
    break;
  }
  case itXMLDoc: {
    TXMLDocFile file;
    file.SetFileName(e.FileName());
    file.SetDataLocation(e.XMLDocDataLocation);
    file.Load();
    file.SetXPath(e.XMLDocXPath);
    TImportPreview::TSheet sheet;
    for (int y = 0; y < std::min(file.RowCount(), DocumentPreviewRows); ++y) {
      QStringList row;
      for (int x = 0; x < file.ColCount(); ++x)
        row << file.Cells(x, y);
      sheet.Rows.push_back(row);
    }
    p.Sheets.push_back(std::move(sheet));
    break;
  }
  case itXLS:
    LoadXls(e, p);
    break;
  case itDBF:
    p.SourceFields = e.LoadDBFFields();
    break;
  case itXML:
    p.SourceFields = e.LoadXMLFields();
    break;
  case itACCDB:
  case itMDB: {
    // The reader of the engine's copy is the one that opens the file.
    TImportEngine copy;
    copy.Assign(e);
    p.Tables = copy.LoadMDBTables();
    p.Table = p.Tables.value(0);
    for (const QString &t : p.Tables)
      if (t.compare(e.AccessTableName, Qt::CaseInsensitive) == 0)
        p.Table = t;
    copy.AccessTableName = p.Table;
    const bool sql = e.AccessSourceType == isSQL;
    if (sql ? !e.AccessSQL.join(QString()).trimmed().isEmpty() : !p.Table.isEmpty())
      p.SourceFields = copy.LoadMDBFields();
    break;
  }
  default:
    break;
  }
  // A file in which the reader of the chosen type finds nothing to map (an
  // empty file, a package of another kind, a page without tables) is
  // refused here, as an OpenDocument file without tables is, rather than
  // opening an empty mapping page.
  if (p.Sheets.empty()) {
    if (e.ImportType() == itXLS || e.ImportType() == itXlsx || e.ImportType() == itODS)
      throw EDocumentFileError(QStringLiteral("No spreadsheets were found"));
    if (e.ImportType() == itDocx || e.ImportType() == itHTML || e.ImportType() == itODT)
      throw EDocumentFileError(QStringLiteral("No tables were found"));
  }
  return p;
}
