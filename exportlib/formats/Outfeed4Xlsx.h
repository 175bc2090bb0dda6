#pragma once

#include "exportlib/core/Outfeed4.h"
#include "exportlib/core/Outfeed4MSOfficeCommon.h"
#include "exportlib/package/OfficeFont.h"
#include "exportlib/package/Outfeed4PackageText.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TQIniFile;
class TPackageFolder;
class TOutfeed4Xlsx;
namespace QXMLWriter {
class TQXMLWriter;
}

struct TXlsxBorder {
  TXlsxBorderStyle Style = xbsThin;
  TColor Color = Graphics::clBlack;
  void Default() { *this = TXlsxBorder(); }
};

// The look of one kind of cell and, while a workbook is written, the ids of
// its records in the style part.
class TXlsxCellStyle {
public:
  TXlsxCellStyle() { Default(); }

  // The unit's default font: Calibri 11, black.
  static const TOfficeFont &DefaultFont();

  void Default();
  // Copies everything but the column name.
  void Assign(const TXlsxCellStyle &source);
  // The look is the default one (the border is not looked at).
  bool IsDefault() const;
  void SetIsDefault(bool value) {
    if (value)
      Default();
  }
  void SaveToIni(TQIniFile &ini, const QString &section) const;
  void LoadFromIni(TQIniFile &ini, const QString &section);

  TOfficeFont Font;
  TXlsxBorder Border;
  TColor BackgroundColor = Graphics::clWhite;
  TMSCellAlignment Alignment = caLeft;
  TMSCellVerticalAligment VerticalAligment = cvaBottom;
  bool WrapText = false;
  QString NumericFormat;
  int StyleID = -1;
  QString ColName;
  int NumFmtId = -1;
  int FontId = -1;
  int FillId = -1;
  int BorderId = -1;
  bool UseBackground = false;
  bool UseBorder = false;
};

struct TXlsxStyleItem {
  TXlsxCellStyle Options;
};

// The cell styles of a workbook, or the strip styles of the options, with
// the record counts of the style part they were numbered for.
class TXlsxStyleList {
public:
  int Count() const { return int(FItems.size()); }
  TXlsxStyleItem &GetItem(int index) { return FItems.at(index); }
  const TXlsxStyleItem &GetItem(int index) const { return FItems.at(index); }
  void SetItem(int index, const TXlsxStyleItem &value) { FItems.at(index) = value; }
  TXlsxStyleItem &Add() { return FItems.emplace_back(); }
  void Clear() { FItems.clear(); }
  void AddList(const TXlsxStyleList &other);

  const TXlsxStyleItem *FindByColName(const QString &name) const;
  int StyleIdByColName(const QString &name) const;
  const TXlsxStyleItem *GetStyleByStyleID(int id) const;
  int GetStyleIDByStyle(const TXlsxCellStyle &style) const;

  int FCellXfsCount = 0;
  int FNumFmtsCount = 0;
  int FFontsCount = 0;
  int FFillsCount = 0;
  int FBordersCount = 0;

private:
  std::vector<TXlsxStyleItem> FItems;
};

struct TOutfeed4XlsxOptions {
  TOutfeed4XlsxOptions();
  TXlsxCellStyle HeaderStyle;
  TXlsxCellStyle FooterStyle;
  TXlsxCellStyle CaptionRowStyle;
  TXlsxCellStyle DataStyle;
  TMSStripStyleType StripStyleType = ssNone;
  TXlsxStyleList StripStylesList;
  bool AutoCalcColWidth = false;
};

// Writes the parts of one workbook into a private package folder and zips
// them into the target; alive for one run.
class TXlsxFileMaker {
public:
  // settings: the run's, whose decimal separator the number texts carry.
  TXlsxFileMaker(const QString &exportFileName, const TOutfeed4XlsxOptions *options,
                 const TOutfeedFormatSettings &settings);
  ~TXlsxFileMaker();

  const QString &SheetName() const { return FSheetName; }
  void SetSheetName(const QString &value) {
    if (!value.isEmpty())
      FSheetName = value;
  }
  const QString &ExportFileName() const { return FExportFileName; }
  bool RightToLeftExcelMode() const { return FRightToLeftExcelMode; }
  void SetRightToLeftExcelMode(bool value) { FRightToLeftExcelMode = value; }

  // Makes the folder tree; raises EOutfeedError naming a folder that cannot
  // be made.
  void CreateDirsStructure();
  void FillCommonData(const TOutfeedColumns *columns);
  void PrepareExport();
  void AddCell(int col, int row, int styleId, TOutfeedColType colType, const QString &value,
               int colCount);
  int AddSharedString(const QString &text, TOutfeedColType colType);
  void BuildStyleList(const TOutfeedColumns *columns);
  void WriteColumnsWidth(const TOutfeedColumns *columns, bool autoWidth);
  void WriteStyles(const TOutfeedColumns *columns);
  void WriteSharedStrings();
  void FinishExport(const TOutfeedColumns *columns);
  void CompressFile();

  TXlsxStyleList &StyleList() { return FStyleList; }
  TXlsxStyleList &CustomStyleList() { return FCustomStyleList; }
  // The font of the first style item with this id (the default font when none).
  const TOfficeFont &FontOfStyle(int styleId) const;

private:
  QString CellRef(int col, int row);
  QString SheetPartName() const;

  std::unique_ptr<TPackageFolder> FFolder;
  QString FTempSharedListFileName;
  std::unique_ptr<TStream> FSharedListStream;
  std::unique_ptr<QXMLWriter::TQXMLWriter> FSharedListWriter;
  int FSharedListIndex = -1;
  std::unique_ptr<TStream> FExportStream;
  std::unique_ptr<QXMLWriter::TQXMLWriter> FExportWriter;
  const TOutfeed4XlsxOptions *FXlsxOptions;
  TOutfeedFormatSettings FSettings;
  TXlsxStyleList FStyleList;
  TXlsxStyleList FCustomStyleList;
  qint64 FSizeHeader = 0;
  // The range the cells take, for the sheet's dimension.
  int FLastRow = 0;
  int FLastCol = 0;
  QString FSheetName = QStringLiteral("sheet1");
  QString FExportFileName;
  bool FRightToLeftExcelMode = false;
  std::vector<QString> FColumnLetters;
};

// Writes the rows into an Office Open XML workbook with one sheet: header
// lines, the caption row, the data rows and the footer lines, numbers as
// numbers and texts as shared strings, with the styles of the options.
class TOutfeed4Xlsx : public TOutfeed4PackageText {
  Q_OBJECT
  Q_PROPERTY(QStringList ColumnsWidth READ ColumnsWidth WRITE SetColumnsWidth)
  Q_PROPERTY(bool AutoCalcColWidth READ AutoCalcColWidth WRITE SetAutoCalcColWidth)
public:
  using TGetDataParamsEvent = std::function<void(TOutfeed4Xlsx *Sender, int Col, int Row,
                                                 TXlsxCellStyle &Style, bool &UseStyle)>;

  explicit TOutfeed4Xlsx(QObject *AOwner = nullptr);
  ~TOutfeed4Xlsx() override;

  void BeginExport() override;
  void EndExport() override;
  void WriteCaptionRow() override;
  void WriteDataRow() override;
  void SaveProperties(TQIniFile *iniFile) override;
  void LoadProperties(TQIniFile *iniFile) override;
  QString GetExportedValue(TOutfeedCol *col) override;

  bool AutoTruncateValue() const { return FAutoTruncateValue; }
  void SetAutoTruncateValue(bool value) { FAutoTruncateValue = value; }
  // How many values of the last run AutoTruncateValue has cut.
  int CutTexts() const { return FCutTexts; }
  const QString &SheetName() const { return FSheetName; }
  void SetSheetName(const QString &value) {
    if (!value.isEmpty())
      FSheetName = value;
  }
  TOutfeed4XlsxOptions &XlsxOptions() { return FXlsxOptions; }
  void SetXlsxOptions(const TOutfeed4XlsxOptions &value) { FXlsxOptions = value; }
  bool RightToLeftExcelMode() const { return FRightToLeftExcelMode; }
  void SetRightToLeftExcelMode(bool value) { FRightToLeftExcelMode = value; }

  TGetDataParamsEvent OnGetDataParams;

protected:
  void DropPackage() override { FXlsxFile.reset(); }

private:
  bool AutoWidths() const { return AutoCalcColWidth() || FXlsxOptions.AutoCalcColWidth; }
  void WriteLines(const QStringList &lines, int styleId);
  int DataStyleId(int colIndex, const TOutfeedColumn *column) const;
  void UpdateWidth(int colIndex, int styleId, const QString &text);

  int FCounter = 0;
  int FDataRowCounter = 0;
  int FCutTexts = 0;
  std::unique_ptr<TXlsxFileMaker> FXlsxFile;
  TOutfeed4XlsxOptions FXlsxOptions;
  QString FSheetName = QStringLiteral("sheet1");
  bool FAutoTruncateValue = false;
  bool FRightToLeftExcelMode = false;
};

// The style preview of the wizard's XLSX style page in a box of that size
// (`text`: the size of the sample text in the style's font).
TStyleSample XlsxStyleSample(const TXlsxCellStyle &style, QSize box, QSize text);

// Column letters of a 1-based column number: 1 "A", 27 "AA", 703 "AAA".
QString XlsxColumnLetters(int column);
